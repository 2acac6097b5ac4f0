/*
 * Turns the arguments into start options and runs the game, registering its services first; an
 * invalid command line ends with exit code 2.
 */
#include "game/main/GameStart.h"

int main(int argc, char** argv) {
    const qen::SCommandLine commandLine = qen::parseCommandLine(argc, argv);
    if (!commandLine.valid)
        return 2;
    qen::registerGameServices();
    return qen::runGame(qen::makeStartOptions(commandLine));
}
