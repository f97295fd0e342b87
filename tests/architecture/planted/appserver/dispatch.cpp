#include "appserver/dispatch.h"
#include "server/codec.h"
#include "widgets/grid.h"
