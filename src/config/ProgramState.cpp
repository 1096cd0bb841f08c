/*
 * Holds the single shared state object, built on first use.
 */
#include "config/ProgramState.h"

ProgramState& ProgramState::instance()
{
    static ProgramState state;
    return state;
}
