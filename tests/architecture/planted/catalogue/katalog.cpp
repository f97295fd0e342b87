// Planted: a feature that reaches into another feature and into the main window.
#include "catalogue/katalog.h"

#include "app/host.h"
#include "cart/sepet.h"
#include "server/proxy.h"

#include <QString>

namespace {
const char *const kDelimiters = "[;\\]";
} // namespace

#include "app/mainwindow.h"
