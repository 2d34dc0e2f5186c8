// The request component's transport on Windows: WinHTTP, part of the system.
//
// One session for the whole process: WinHTTP keeps its connections there, so the files of one
// run share one connection. The proxy is the system's (its automatic configuration where
// Windows has one, else the WinHTTP setting); a proxy that asks for NTLM or Negotiate gets
// the logged-on user's sign-in, as operators behind a company proxy expect. The update server
// never gets that sign-in on its own: only the user and password the caller gives.
#include <windows.h>
// after windows.h
#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "core/failure.h"
#include "platform/http/request_impl.h"

namespace platform::http {

using detail::lowerAscii;
using detail::trimmed;

namespace {

std::wstring widened(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  for (char c : s) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return out;
}

// Header texts come back as UTF-16 of single bytes.
std::string narrowed(std::wstring_view s) {
  std::string out;
  out.reserve(s.size());
  for (wchar_t c : s) out += static_cast<char>(c <= 0xFF ? c : '?');
  return out;
}

// What a failure code means where the system has no text for it (Wine's WinHTTP has none).
const char* knownError(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT:
      return "the operation timed out";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return "the server name could not be resolved";
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return "could not connect to the server";
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return "the connection was reset or ended";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return "the server's answer could not be read";
    case ERROR_WINHTTP_SECURE_FAILURE:
      return "the secure connection failed (certificate)";
    case ERROR_WINHTTP_REDIRECT_FAILED:
      return "a redirect could not be followed";
    default:
      return nullptr;
  }
}

std::string base64(const std::string& bytes) {
  DWORD size = 0;
  const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  if (!CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, nullptr, &size)) return {};
  std::string out(size, '\0');
  if (!CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, out.data(), &size)) return {};
  out.resize(size);
  return out;
}

std::string errorText(DWORD code) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                               FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&text), 0,
                           nullptr);
  std::string out = n ? trimmed(narrowed(std::wstring_view(text, n))) : std::string();
  if (text) LocalFree(text);
  if (out.empty())
    if (const char* known = knownError(code)) out = known;
  return out.empty() ? "error " + std::to_string(code) : out + " (" + std::to_string(code) + ")";
}

struct Handle {
  HINTERNET h = nullptr;
  explicit Handle(HINTERNET handle) : h(handle) {}
  ~Handle() {
    if (h) WinHttpCloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

// The process's session; it lives as long as the process, connections may be in use until
// its very end. Content codings are undone by the request object, not by WinHTTP (which
// decodes nothing before Windows 8.1 and under Wine).
struct Session {
  HINTERNET h = nullptr;
};

const Session& session() {
  static Session s = [] {
    Session made;
    std::wstring agent = widened(userAgent());
    made.h = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                         WINHTTP_NO_PROXY_BYPASS, 0);
    if (!made.h)  // before Windows 8.1: the proxy set for WinHTTP
      made.h = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                           WINHTTP_NO_PROXY_BYPASS, 0);
    return made;
  }();
  return s;
}

struct Url {
  std::wstring host, pathAndQuery, user, password;
  INTERNET_PORT port = 0;
  bool secure = false;
};

std::optional<Url> crack(const std::string& encoded) {
  std::wstring wide = widened(encoded);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
      parts.dwUserNameLength = parts.dwPasswordLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) return std::nullopt;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return std::nullopt;
  if (!parts.lpszHostName || parts.dwHostNameLength == 0) return std::nullopt;
  Url url;
  url.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  url.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  url.port = parts.nPort;
  if (parts.lpszUrlPath) url.pathAndQuery.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (parts.lpszExtraInfo) url.pathAndQuery.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (url.pathAndQuery.empty() || url.pathAndQuery[0] != L'/') url.pathAndQuery.insert(0, L"/");
  if (parts.lpszUserName) url.user.assign(parts.lpszUserName, parts.dwUserNameLength);
  if (parts.lpszPassword) url.password.assign(parts.lpszPassword, parts.dwPasswordLength);
  return url;
}

std::wstring queryText(HINTERNET request, DWORD what) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                           WINHTTP_NO_HEADER_INDEX))
    return {};
  text.resize(size / sizeof(wchar_t));
  return text;
}

// The strongest method a challenge offers among those WinHTTP answers; 0 for none.
DWORD strongestScheme(HINTERNET request, DWORD target) {
  DWORD supported = 0, first = 0, offeredTarget = 0;
  if (!WinHttpQueryAuthSchemes(request, &supported, &first, &offeredTarget) || offeredTarget != target)
    return 0;
  for (DWORD scheme : {WINHTTP_AUTH_SCHEME_NEGOTIATE, WINHTTP_AUTH_SCHEME_NTLM, WINHTTP_AUTH_SCHEME_DIGEST,
                       WINHTTP_AUTH_SCHEME_BASIC})
    if (supported & scheme) return scheme;
  return 0;
}

// A test's own certificate (testing::TrustedCertificate) stands in for the system's trust:
// WinHTTP is told to take any certificate, and the answer counts only when the server showed
// exactly that one.
bool showsCertificate(HINTERNET request, const std::string& pem) {
  DWORD derSize = 0;
  if (!CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                            &derSize, nullptr, nullptr))
    return false;
  std::vector<BYTE> der(derSize);
  if (!CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                            &derSize, nullptr, nullptr))
    return false;
  PCCERT_CONTEXT shown = nullptr;
  DWORD size = sizeof shown;
  if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &shown, &size) || !shown) return false;
  bool same =
      shown->cbCertEncoded == derSize && std::equal(der.begin(), der.begin() + derSize, shown->pbCertEncoded);
  CertFreeCertificateContext(shown);
  return same;
}

}  // namespace

struct Request::Impl::Transport {};

Request::Impl::Impl() {
  if (detail::creationFails() || !session().h)
    throw core::RuntimeFailure("the HTTP component cannot create a request");
}

Request::Impl::~Impl() = default;

bool Request::Impl::acceptsUrl(const std::string& encoded) {
  return crack(encoded).has_value();
}

void Request::Impl::send(std::optional<std::string_view> requestBody) {
  const Session& s = session();
  std::optional<Url> target = crack(url);
  if (!target) fail("malformed URL");
  auto lastError = [this](const char* what) {
    DWORD code = GetLastError();
    body.clear();
    body.shrink_to_fit();
    if (code == ERROR_WINHTTP_TIMEOUT && std::string_view(what) == "receiving")
      fail("the server stopped sending (nothing for " + std::to_string(detail::stallTimeout().count()) +
           " ms)");
    fail(std::string(what) + ": " + errorText(code));
  };

  Handle connection(WinHttpConnect(s.h, target->host.c_str(), target->port, 0));
  if (!connection.h) lastError("connecting");
  std::wstring verb = widened(method);
  Handle request(
      WinHttpOpenRequest(connection.h, verb.c_str(), target->pathAndQuery.c_str(), nullptr,
                         WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                         WINHTTP_FLAG_ESCAPE_DISABLE | (target->secure ? WINHTTP_FLAG_SECURE : 0)));
  if (!request.h) lastError("preparing the request");

  // A stall, not a slow line, ends the request: sending and receiving time out only when no
  // byte moves for the stall time. There is no limit on the total time.
  const int connectMs = static_cast<int>(std::min<long long>(detail::connectTimeout().count(), 0x7FFFFFFF));
  const int stallMs = static_cast<int>(std::min<long long>(detail::stallTimeout().count(), 0x7FFFFFFF));
  WinHttpSetTimeouts(request.h, connectMs, connectMs, stallMs, stallMs);
  DWORD option = static_cast<DWORD>(stallMs);  // the wait for the answer's head is a stall too
  WinHttpSetOption(request.h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &option, sizeof option);
  // What came over https must not be handed on over plain http (checked again below).
  option = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
  WinHttpSetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &option, sizeof option);
  option = 10;
  WinHttpSetOption(request.h, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &option, sizeof option);
  // The logged-on user's sign-in goes on its own only to the local network (the proxy among it).
  option = WINHTTP_AUTOLOGON_SECURITY_LEVEL_MEDIUM;
  WinHttpSetOption(request.h, WINHTTP_OPTION_AUTOLOGON_POLICY, &option, sizeof option);
  const std::string trusted = detail::trustedCertificate();
  if (!trusted.empty() && target->secure) {
    option = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID |
             SECURITY_FLAG_IGNORE_CERT_DATE_INVALID | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE;
    WinHttpSetOption(request.h, WINHTTP_OPTION_SECURITY_FLAGS, &option, sizeof option);
  }

  std::string payload;
  bool hasBody = requestBody.has_value() && method != "GET" && method != "HEAD";
  if (hasBody) payload = std::string(*requestBody);
  std::string headerLines;
  bool hasContentType = false, hasAcceptEncoding = false;
  for (const auto& [name, value] : requestHeaders) {
    if (lowerAscii(name) == "content-type") hasContentType = true;
    if (lowerAscii(name) == "accept-encoding") hasAcceptEncoding = true;
    headerLines += name + ": " + value + "\r\n";
  }
  if (!hasAcceptEncoding) headerLines += std::string("Accept-Encoding: ") + kAcceptedCodings + "\r\n";
  if (hasBody && !hasContentType) headerLines += "Content-Type: text/plain; charset=windows-1252\r\n";
  if (!headerLines.empty()) {
    std::wstring lines = widened(headerLines);
    if (!WinHttpAddRequestHeaders(request.h, lines.c_str(), static_cast<DWORD>(lines.size()),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
      lastError("setting the request headers");
  }

  const std::string signInUser = user.empty() ? narrowed(target->user) : user;
  const std::string signInPassword = user.empty() ? narrowed(target->password) : password;
  std::wstring serverUser = widened(signInUser);
  std::wstring serverPassword = widened(signInPassword);
  bool askedServer = false, askedProxy = false;
  DWORD code = 0;
  for (;;) {
    if (!WinHttpSendRequest(request.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            payload.empty() ? WINHTTP_NO_REQUEST_DATA : payload.data(),
                            static_cast<DWORD>(payload.size()), static_cast<DWORD>(payload.size()), 0))
      lastError("sending");
    if (!WinHttpReceiveResponse(request.h, nullptr)) lastError("receiving");
    DWORD size = sizeof code;
    if (!WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX))
      lastError("reading the status");
    // Each party is answered once: a refused sign-in is the caller's to read (401, 407).
    if (code == 401 && !askedServer && !(serverUser.empty() && serverPassword.empty())) {
      askedServer = true;
      const DWORD scheme = strongestScheme(request.h, WINHTTP_AUTH_TARGET_SERVER);
      if (scheme == WINHTTP_AUTH_SCHEME_BASIC) {
        // The plain sign-in carries the program's own bytes (Windows-1252), as every other
        // backend sends them; left to WinHTTP, the character set would be its own choice.
        const std::wstring header =
            widened("Authorization: Basic " + base64(signInUser + ":" + signInPassword));
        if (WinHttpAddRequestHeaders(request.h, header.c_str(), static_cast<DWORD>(header.size()),
                                     WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
          continue;
      } else if (scheme && WinHttpSetCredentials(request.h, WINHTTP_AUTH_TARGET_SERVER, scheme,
                                                 serverUser.c_str(), serverPassword.c_str(), nullptr)) {
        continue;
      }
    }
    if (code == 407 && !askedProxy) {
      askedProxy = true;
      DWORD scheme = strongestScheme(request.h, WINHTTP_AUTH_TARGET_PROXY);
      // No user and password: the logged-on user's.
      if ((scheme == WINHTTP_AUTH_SCHEME_NEGOTIATE || scheme == WINHTTP_AUTH_SCHEME_NTLM) &&
          WinHttpSetCredentials(request.h, WINHTTP_AUTH_TARGET_PROXY, scheme, nullptr, nullptr, nullptr))
        continue;
    }
    break;
  }

  if (!trusted.empty() && target->secure && !showsCertificate(request.h, trusted))
    fail("the server's certificate is not trusted");
  std::string location = lowerAscii(trimmed(narrowed(queryText(request.h, WINHTTP_QUERY_LOCATION))));
  if (secure && code >= 300 && code <= 399 && location.rfind("http:", 0) == 0)
    fail("a redirect away from https was refused (to " + location + ")");
  status = static_cast<long>(code);
  statusText = trimmed(narrowed(queryText(request.h, WINHTTP_QUERY_STATUS_TEXT)));
  std::wstring raw = queryText(request.h, WINHTTP_QUERY_RAW_HEADERS_CRLF);
  std::size_t lineStart = raw.find(L"\r\n");  // after the status line
  while (lineStart != std::wstring::npos && lineStart + 2 < raw.size()) {
    lineStart += 2;
    std::size_t lineEnd = raw.find(L"\r\n", lineStart);
    std::string line = narrowed(std::wstring_view(raw).substr(
        lineStart, lineEnd == std::wstring::npos ? std::wstring::npos : lineEnd - lineStart));
    if (std::size_t colon = line.find(':'); colon != std::string::npos)
      responseHeaders.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    lineStart = lineEnd;
  }

  const bool toSink = sink && code >= 200 && code <= 299;
  // The length the server announced for the bytes as they come (coded or not).
  std::optional<unsigned long long> announced;
  {
    std::string length = narrowed(queryText(request.h, WINHTTP_QUERY_CONTENT_LENGTH));
    char* end = nullptr;
    unsigned long long len = std::strtoull(length.c_str(), &end, 10);
    if (!length.empty() && end && *end == '\0') announced = len;
  }
  if (announced && !toSink && *announced <= detail::kMaxReserve)
    body.reserve(static_cast<std::size_t>(*announced));
  unsigned long long received = 0;
  // Large pieces: a file written as it arrives takes one write per piece.
  std::vector<char> piece(512 * 1024);
  for (;;) {
    DWORD got = 0;
    if (!WinHttpReadData(request.h, piece.data(), static_cast<DWORD>(piece.size()), &got))
      lastError("receiving");
    if (got == 0) break;
    received += got;
    // The body arrives as the server coded it; the request object decodes it.
    if (!receiveCoded(std::string_view(piece.data(), got), toSink)) {
      body.clear();
      body.shrink_to_fit();
      fail(bodyProblem);
    }
  }
  // A connection that ends early must not pass for the end of the body.
  if (announced && received != *announced && method != "HEAD") {
    body.clear();
    body.shrink_to_fit();
    fail("the connection ended after " + std::to_string(received) + " of " + std::to_string(*announced) +
         " bytes");
  }
  if (method != "HEAD") endOfBody();
}

}  // namespace platform::http
