#include "lustr/lustr_program.h"

int main(int argc, char** argv) { lustr::RendererMain(argc, argv); }
