/*
 * Runs the game unless parsing the arguments already yields an exit code.
 */
#include "app/game_app.h"

int main(int argc, char** argv) {
    cs::RunOptions options;
    if (auto code = cs::parse_command_line(argc, argv, options)) return *code;
    return cs::run_game(options);
}
