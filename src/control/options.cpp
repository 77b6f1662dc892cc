/*
 * Defines the one shared option record, which starts at its defaults.
 */
#include "control/options.h"

T_EngineOptions engine_options;
