/*
 * Hands the arguments to RendererMain, which ends the process through std::exit.
 */
#include "render/lustr_program.h"

int main(int argc, char** argv) { render::RendererMain(argc, argv); }
