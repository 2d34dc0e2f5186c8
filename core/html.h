// HTML character escapes in program texts (Windows-1252), as XML elements are written and read.
//
//   XTO_HTML("A & B <x> \"q\"")  = "A &amp; B &lt;x&gt; &quot;q&quot;"
//   XFROM_HTML("M&uuml;ller &#8364; &amp;") = "Müller € &"
//
// XFROM_HTML knows &amp; &lt; &gt; &quot; &apos;, numeric escapes (&#228; &#xE4;) and the
// named escapes of the Latin-1 characters (&nbsp; … &yuml;). A character the code page lacks
// becomes "?"; anything that is no known escape stays as it stands.
#pragma once

#include <string>
#include <string_view>

namespace core {

std::string XTO_HTML(std::string_view text);
std::string XFROM_HTML(std::string_view text);

}  // namespace core
