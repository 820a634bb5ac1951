/*
 * Runs the classify subcommand. It checks that its one argument is 2 to 5 digits and prints the
 * number's sum, span, patterns, pair sums and pair differences, one per line. A group shape is
 * printed only for three to five digits, using the function that matches the length.
 */
#include "ToolCommands.h"
#include "model/Classification.h"
#include "model/DrawNumber.h"

#include <ostream>

namespace qinglan::tool {

int RunClassify(const Args& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 1)
        return BadUsage(err, "classify 只要一个参数：DIGITS（2 到 5 个数字）");
    const std::string& digits = args[0];
    // An argument that is too short, too long or holds a non-digit is a usage error, and the
    // message quotes it back.
    if (digits.size() < 2 || digits.size() > 5 || !IsDigitText(digits))
        return BadUsage(err, "classify 要 2 到 5 个数字，而不是 '" + digits + "'");

    // Two digits get an empty shape, which is never printed.
    const std::string shape = digits.size() == 2   ? std::string()
                              : digits.size() == 3 ? GroupShape3(digits)
                              : digits.size() == 4 ? GroupShape4(digits)
                                                   : GroupShape5(digits);
    out << "sum: " << DigitSum(digits) << '\n'
        << "span: " << DigitSpan(digits) << '\n'
        << "road: " << Mod3Pattern(digits) << '\n'
        << "size: " << BigSmallPattern(digits) << '\n'
        << "parity: " << OddEvenPattern(digits).value() << '\n'
        << "edge: " << EdgeMiddlePattern(digits) << '\n';
    // Two-star numbers have no group shape.
    if (digits.size() > 2)
        out << "shape: \"" << shape << "\"\n";
    out << "pair-sums: " << PairSums(digits).value() << '\n'
        << "pair-diffs: " << PairDifferences(digits).value() << '\n';
    return kExitOk;
}

} // namespace qinglan::tool
