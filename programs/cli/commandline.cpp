/*
 * Builds CLI11 apps that answer --help and --version alike at every level, and turns the way
 * parsing ends into an exit code. A program creates its app with MakeApp, adds subcommands with
 * AddCommand and then calls Parse, which catches CLI11's exceptions and returns a code, or nothing
 * when the command is to run. Help and misuse texts concern the deepest command chosen and name
 * its whole path.
 */
#include "programs/cli/commandline.h"

#include <iostream>

#ifndef ANZHUANG_VERSION
#define ANZHUANG_VERSION "unknown"
#endif

namespace cli {

namespace {

void AddStandardFlags(CLI::App& app, const std::string& version) {
  app.set_help_flag("-h,--help", "print this help and exit");
  // On parse: --version answers before the checks of the other arguments, as --help does.
  app.set_version_flag("--version", version, "print the version and exit")->trigger_on_parse();
}

const CLI::App& Root(const CLI::App& app) {
  const CLI::App* at = &app;
  while (at->get_parent())
    at = at->get_parent();
  return *at;
}

}  // namespace

std::string VersionText(const std::string& program) {
  return program + " (anzhuang) " ANZHUANG_VERSION;
}

std::unique_ptr<CLI::App> MakeApp(const std::string& program, const std::string& description) {
  auto app = std::make_unique<CLI::App>(description, program);
  AddStandardFlags(*app, VersionText(program));
  app->get_formatter()->column_width(34);
  return app;
}

CLI::App* AddCommand(CLI::App& parent, const std::string& name, const std::string& description) {
  CLI::App* command = parent.add_subcommand(name, description);
  // The version text takes the root's name, so a subcommand's --version names the program and not
  // the subcommand.
  AddStandardFlags(*command, VersionText(Root(parent).get_name()));
  return command;
}

const CLI::App& ChosenCommand(const CLI::App& app) {
  // Returns in its first pass: get_subcommands lists the subcommands that were parsed, and the
  // first one is followed down.
  for (const CLI::App* sub : app.get_subcommands())
    return ChosenCommand(*sub);
  return app;
}

std::string CommandPath(const CLI::App& command) {
  return command.get_parent() ? CommandPath(*command.get_parent()) + " " + command.get_name()
                              : command.get_name();
}

std::string Help(const CLI::App& command) {
  // CLI11 names a subcommand alone in its usage line; the whole path is what one types.
  return command.help(command.get_parent() ? CommandPath(*command.get_parent()) : "");
}

int ReportMisuse(const CLI::App& command, const std::string& message) {
  std::cerr << CommandPath(command) << ": " << message << "\n\n" << Help(command);
  return kExitMisused;
}

std::optional<int> Parse(CLI::App& app, std::vector<std::string> args) {
  std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
  try {
    app.parse(args);
    return std::nullopt;
  } catch (const CLI::CallForHelp&) {
    std::cout << Help(ChosenCommand(app));
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    std::cout << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    // The help and version exceptions derive from ParseError too, so this handler has to stay
    // last.
    return ReportMisuse(ChosenCommand(app), e.what());
  }
}

std::optional<int> Parse(CLI::App& app, int argc, char** argv) {
  // Skips argv[0], the program's name.
  return Parse(app, std::vector<std::string>(argv + 1, argv + argc));
}

}  // namespace cli
