/*
 * Registers the three linkage subcommands (convert1, convert2, anonymize-ff), each built by one
 * helper that gives it --out-dir and exactly one input file, and pairs each with a run lambda as a
 * Command. The parsed values land in a LinkageOptions held by shared_ptr, which each lambda
 * captures, so they are still alive when the command runs after this function has returned. Only
 * convert2 adds an option of its own, --niva-ff1-dir.
 */
#include <memory>
#include <utility>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "core/files.h"
#include "linkage/anonymize.h"
#include "linkage/convert1.h"
#include "linkage/convert2.h"

namespace tavo::cli {

namespace {

struct LinkageOptions {
  std::string outDir, file, nivaFf1Dir;
};

// A linkage command with its --out-dir and its one outpatient data file.
std::pair<CLI::App*, std::shared_ptr<LinkageOptions>> AddLinkageCommand(CLI::App& app,
                                                                        const char* name,
                                                                        const char* description) {
  // Shared because CLI11 writes into these strings through their addresses when it parses, later
  // than this call, and the run lambda reads them then.
  auto o = std::make_shared<LinkageOptions>();
  CLI::App* cmd = app.add_subcommand(name, description);
  AddOutDir(*cmd, o->outDir);
  AddInputs(*cmd, o->file, "outpatient data file (FF, tab-separated)");
  return {cmd, o};
}

}  // namespace

// convert1 --out-dir DIR FILE
// convert2 --out-dir DIR [--niva-ff1-dir DIR] FILE
// anonymize-ff --out-dir DIR FILE
std::vector<Command> AddLinkageCommands(CLI::App& app) {
  std::vector<Command> commands;

  auto [convert1, o1] = AddLinkageCommand(
      app, "convert1",
      "Converter 1: outpatient data file (positional layout) to the EHR linkage CSV");
  // The init-capture copies the shared_ptr, keeping o1's options alive for as long as the Command
  // is.
  commands.push_back({convert1, [o = o1] {
                        return Report(
                            linkage::ConvertToCarteCsv(CliEnv(o->outDir), ArgText(o->file)));
                      }});

  // The run reads the year-month from line 2 of the file and refuses a file of another kind.
  auto [convert2, o2] = AddLinkageCommand(
      app, "convert2",
      "Converter 2: outpatient data file to the EHR linkage CSV, layout chosen by its year-month");
  convert2
      ->add_option("--niva-ff1-dir", o2->nivaFf1Dir,
                   "NIVA's FF1 folder holding recelist.csv (default: FF1 in the NIVA data folder)")
      ->type_name("DIR");
  commands.push_back({convert2, [o = o2] {
                        Env env = CliEnv(o->outDir);
                        // Empty means the option was not given; the env then keeps the folder
                        // CliEnv set.
                        if (!o->nivaFf1Dir.empty())
                          env.nivaFf1Dir = PathFromText(ArgText(o->nivaFf1Dir));
                        return Report(linkage::ConvertToCarteCsvByLayout(env, ArgText(o->file)));
                      }});

  auto [anonymize, o3] = AddLinkageCommand(
      app, "anonymize-ff",
      "Outpatient data file anonymizer: a copy with the second column (names) blanked");
  commands.push_back({anonymize, [o = o3] {
                        return Report(linkage::Anonymize(CliEnv(o->outDir), ArgText(o->file)));
                      }});
  // In registration order: convert1, convert2, anonymize-ff.
  return commands;
}

}  // namespace tavo::cli
