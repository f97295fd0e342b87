#pragma once

// Planted: a generic control that knows the shell.
#include "app/messages.h"
#include "server/resulttable.h"
