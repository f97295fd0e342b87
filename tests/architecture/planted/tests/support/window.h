#pragma once

#include "app/mainwindow.h"
#include "catalogue/katalog.h"
