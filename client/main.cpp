#include "app/program.h"
#include "client/kurulum.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    // The request form's web view shares its graphics context with the windows; this must be
    // set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return zenvo::ProgramCalistir(argc, argv, zenvo::OzellikleriKur);
}
