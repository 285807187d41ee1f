#pragma once

// The error type lives with the platform stand-ins, which throw it too; core code
// may keep including it from here.
#include "platform/qv_error.h"
