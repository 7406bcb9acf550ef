#include "core/command_line.h"

#include <iostream>

namespace GameClient::CommandLine {

namespace {

// CLI11 sends the help and the version to the first stream and errors to the second; its own
// error statuses are many, ours is one.
int Exit(CLI::App& app, const CLI::Error& e) { return app.exit(e, std::cout, std::cerr) == 0 ? 0 : kUsageError; }

}  // namespace

std::optional<int> Parse(CLI::App& app, int argc, char** argv) {
    app.failure_message(CLI::FailureMessage::help);
    // An option given twice takes its last value, as a wrapper script that appends an override
    // expects; options that gather every value keep doing so.
    for (CLI::Option* option : app.get_options())
        if (option->get_multi_option_policy() == CLI::MultiOptionPolicy::Throw)
            option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    try {
        app.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::RequiredError& e) {
        // CLI11 checks what is missing before what is surplus; an unknown option is the likelier
        // cause and the one to name ("keygen --bogus" misses DIR because "--bogus" is no path).
        std::vector<std::string> surplus = app.remaining();
        if (surplus.empty()) return Exit(app, e);
        return Exit(app, CLI::ExtrasError(app.get_name(), surplus));
    } catch (const CLI::ParseError& e) {
        return Exit(app, e);
    }
}

}  // namespace GameClient::CommandLine
