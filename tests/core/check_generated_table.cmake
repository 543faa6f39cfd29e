# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the checked-in powers-of-ten table is not exactly what its generator prints.
# Arguments: -DGENERATOR=<gen_powers_of_ten> -DTABLE=<src/core/powers_of_ten_table.h>
#            [-DEMULATOR=<command list that runs the generator, in a cross build>]
execute_process(COMMAND ${EMULATOR} "${GENERATOR}" OUTPUT_VARIABLE Generated RESULT_VARIABLE Result)
if(NOT Result EQUAL 0)
    message(FATAL_ERROR "${GENERATOR} failed: ${Result}")
endif()
file(READ "${TABLE}" CheckedIn)
if(NOT Generated STREQUAL CheckedIn)
    message(FATAL_ERROR "${TABLE} differs from the generator's output; regenerate it with "
                        "tools/gen_powers_of_ten.cpp (see its first comment)")
endif()
