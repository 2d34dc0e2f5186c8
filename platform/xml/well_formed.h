// Whether a text is a well-formed XML document, checked by the toolkit's XML reader: the
// exchange with a web service sends only documents a server can parse.
#pragma once

#include <string_view>

namespace platform::xml {

// The document as UTF-8 bytes. An XML declaration may name another encoding; the bytes are
// read as UTF-8 all the same, since that is how they are sent.
bool isWellFormed(std::string_view utf8Document);

}  // namespace platform::xml
