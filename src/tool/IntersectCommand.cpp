/*
 * Runs the intersect command, which takes a --tolerance list and 1 to kIntersectionSets files,
 * each holding one set of numbers. Each file is read whole, up to kMaxListFileBytes, and passed as
 * text to Intersect. Intersect's result is printed to out, and its error message goes to err.
 */
#include "ToolCommands.h"
#include "ToolFiles.h"
#include "makers/Intersection.h"
#include "text/BoundedFile.h"

#include <charconv>
#include <optional>
#include <ostream>

namespace qinglan::tool {

namespace {

// "0,1,5": values 0-14; nothing on any other text.
std::optional<std::vector<int>> ParseTolerances(const std::string& text)
{
    // Each comma-separated piece must be a whole decimal from 0 to kLargestTolerance with nothing
    // else in it. Looping while start <= size also checks the empty piece after a trailing comma.
    // For example, "0,5" yields {0, 5}; "0,5," and "" both yield nothing.
    std::vector<int> values;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find(',', start), text.size());
        int value = -1;
        const char* first = text.data() + start;
        const char* last = text.data() + end;
        const auto [ptr, error] = std::from_chars(first, last, value);
        if (first == last || error != std::errc() || ptr != last || value < 0 || value > kLargestTolerance)
            return std::nullopt;
        values.push_back(value);
        // Moving past the comma. After the last piece this goes one past the end, which ends the
        // loop.
        start = end + 1;
    }
    return values;
}

} // namespace

int RunIntersect(const Args& args, std::ostream& out, std::ostream& err)
{
    std::optional<std::vector<int>> tolerances;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A repeated --tolerance replaces the earlier list rather than adding to it.
        if (args[i] == "--tolerance") {
            if (i + 1 >= args.size())
                return MissingValue(err, args[i]);
            tolerances = ParseTolerances(args[++i]);
            if (!tolerances)
                return BadValue(err, "--tolerance", "用逗号分开的 0 到 14，如 0,1", args[i]);
        } else {
            // Every other argument, including ones that start with "--", is taken as a file path.
            files.push_back(args[i]);
        }
    }
    if (!tolerances)
        return BadUsage(err, "intersect 缺少 --tolerance（容错个数，如 0,1）");
    // The limit checked is kIntersectionSets; the message states it as 15.
    if (files.empty() || files.size() > kIntersectionSets)
        return BadUsage(err, "intersect 要 1 到 15 个文件，每个文件一组号码");

    IntersectionSettings settings;
    settings.tolerances = *tolerances;
    for (const auto& file : files) {
        auto text = ReadFileBounded(file, kMaxListFileBytes);
        if (!text)
            return RefusedInput(err, text.error().message);
        settings.sets.push_back(std::move(text).value());
    }
    const auto result = Intersect(settings);
    if (!result) {
        err << result.error().message << '\n';
        return kExitFailed;
    }
    out << result.value() << '\n';
    return kExitOk;
}

} // namespace qinglan::tool
