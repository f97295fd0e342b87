#pragma once

// Moved to the server layer; kept until every include names it there.
#include "server/numberformat.h"
