/*
 * Enters the program and returns runLumra's exit code as its own.
 */
#include "app/lumra_main.h"

int main(int argc, char** argv) {
  return lumra::app::runLumra(argc, argv);
}
