/*
 * Reports no refusal for any job, without asking the system.
 */
#include "PrintSystem.h"

std::string RefusedPrintJob() { return {}; }
