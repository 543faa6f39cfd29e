#include "core/worked_solution.h"
