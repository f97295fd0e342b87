#include "app/mainwindow.h"
#include "cart/sepet.h"
#include "catalogue/katalog.h"
#include "tests/support/modal.h"
