#include "app/program.h"
#include "client/kurulum.h"

int main(int argc, char **argv) {
    return zenvo::ProgramCalistir(argc, argv, zenvo::OzellikleriKur);
}
