#include <memory>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "core/errors.h"
#include "core/files.h"
#include "ff1/ff1_link.h"

namespace tavo::cli {

// ff1-link --ff1-dir DIR [--columns FILE] --year-month YYYYMM [--append FILE] --out-dir DIR
// The linkage file goes straight into --out-dir (the window's Downloads folder).
Command AddFf1Command(CLI::App& app) {
  struct Options {
    std::string ff1Dir, columnMap, yearMonth, append, outDir;
  };
  auto o = std::make_shared<Options>();
  CLI::App* cmd = app.add_subcommand("ff1-link",
                                     "FF1 linkage: the FF1 folder merged to each patient's latest "
                                     "month, built into the linkage file through the column map");
  cmd->add_option("--ff1-dir", o->ff1Dir, "the FF1 folder")->required()->type_name("DIR");
  CLI::Option* columns =
      cmd->add_option("--columns", o->columnMap,
                      "column map: the column each FF1 item fills (default: siyo4.csv beside "
                      "the program)")
          ->type_name("FILE");
  // The option's earlier name, so that scripts written for it still run; not
  // listed in the help. Both at once is a usage error.
  CLI::Option* columnsAlias = cmd->add_option("--spec", o->columnMap)->group("");
  cmd->callback([columns, columnsAlias] {
    if (columns->count() > 0 && columnsAlias->count() > 0)
      throw CLI::ValidationError("--columns", "also given as --spec; give the column map once");
  });
  cmd->add_option("--year-month", o->yearMonth, "year-month of the linkage file")
      ->required()
      ->type_name("YYYYMM")
      ->check(YearMonth());
  cmd->add_option("--append", o->append, "EHR linkage file whose patients are taken over")
      ->type_name("FILE");
  AddOutDir(*cmd, o->outDir, "the linkage file is written here (the window's Downloads folder)");

  return {cmd, [o] {
            CliEnv(o->outDir);  // the run history goes into --out-dir
            ff1::FF1LinkParams params;
            params.YearMonth = ArgText(o->yearMonth);
            params.InDir = ArgText(o->ff1Dir);
            params.ColumnMapCsv = o->columnMap.empty() ? ExecutableDir() / ff1::kColumnMapFileName
                                                       : PathFromText(ArgText(o->columnMap));
            params.OutDir = PathFromText(ArgText(o->outDir));
            if (!o->append.empty()) params.AppendCsv = PathFromText(ArgText(o->append));
            return Report(ff1::LinkFF1(params));
          }};
}

}  // namespace tavo::cli
