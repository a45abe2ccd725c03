#pragma once

// The "report" command of kivora-tool: the report engine from the command line.
//   kivora-tool report N --folder FOLDER --out FILE.pdf [--date yyyy/mm/dd] [--keiri CODE]
// Layouts are read from the tool's own folder (the program folder). Reports 11 and 12 take
// the date (today when not given); report 12 needs the accounting category.
class ReportCommand
{
public:
    // Makes its own application object (offscreen when no display is set) and returns the
    // exit code: 0 written, 1 the report failed, 2 wrong arguments.
    static int run(int argc, char *argv[]);
};
