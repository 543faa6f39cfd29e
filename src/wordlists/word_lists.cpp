#include "wordlists/word_lists.h"
