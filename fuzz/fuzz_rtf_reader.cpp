// The notice file Readme.rtf. Code-page runs come back as their bytes; the reader must cope with
// any decoder output.
#include "FuzzInput.h"
#include "text/RtfReader.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto decode = [](std::string_view bytes, int) { return std::string(bytes); };
    const auto document = qinglan::ReadRtf(qinglan::fuzz::AsText(data, size), decode);
    if (document)
        (void)document->plainText();
    return 0;
}
