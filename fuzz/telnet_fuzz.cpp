// A hostile Telnet peer: arbitrary bytes, in chunks, through the protocol,
// whose text goes to the receiver's NMEA decoders as the Telnet feed does.
// The answers must stay bounded.
#include "gps/GPS.h"
#include "gps/TelnetClient.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunk = 1 + data[0] % 32;
    TTelnetProtocol protocol;
    TGPS gps;
    std::string reply;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (std::size_t at = 0; at < bytes.size(); at += chunk)
        gps.ProcessBytes(protocol.Receive(bytes.substr(at, chunk), reply));
    // Three bytes of answer at most for each three received, and a bounded
    // number of terminal-type answers of a few bytes each.
    if (reply.size() > bytes.size() + 64 * TTelnetProtocol::kMaxTerminalTypeAnswers)
        std::abort();
    return 0;
}
