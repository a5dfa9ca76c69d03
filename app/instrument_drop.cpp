/*
 * Compares the end of a path's last component with an extension, ignoring ASCII case; a name that
 * is only the extension fails.
 */
#include "app/instrument_drop.h"

namespace tembrola {

bool hasExtension(std::string_view path, std::string_view extension) {
    const std::size_t separator = lastSeparator(path);
    const std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    return name.size() > extension.size() && asciiUpper(name.substr(name.size() - extension.size())) == asciiUpper(extension);
}

}  // namespace tembrola
