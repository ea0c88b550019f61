#include "lustr/startup.h"

int main(int argc, char** argv) { lustr::RendererMain(argc, argv); }
