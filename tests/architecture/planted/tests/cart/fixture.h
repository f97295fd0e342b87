#pragma once

#include "app/mainwindow.h"
#include "appserver/dispatch.h"
#include "cart/sepet.h"
