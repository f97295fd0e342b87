#pragma once

#include "widgets/grid.h"
