#pragma once

// Desktop program entry: creates the application, its windows and runs the event loop.
int runSkrytnik(int argc, char** argv);
