/*
 * Holds the one process-wide instance, built on the first call and shared by all callers.
 */
#include "core/model/ceqn_program_values.h"

ceqn_program_values& ceqn_program() {
    static ceqn_program_values values;
    return values;
}
