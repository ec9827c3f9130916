#pragma once

#include "net/amf/OrnBuffer.h"

namespace orn {

// A blocking HTTP/1.0 GET of host:service (a port number or service name) for `path` (a leading "/"
// is not doubled). The body, everything after the first "\r\n\r\n", is appended to `buffer` once the
// peer closes; with no buffer given a new one is made, which the caller owns (release it). When
// `timeout` is not 0 the socket waits at most timeout / 5 seconds (never less than 1) per call and the
// reading ends once more than `timeout` seconds have passed since the request was sent.
//
// Answers the buffer when the header end was seen and the reading ended without error; otherwise
// null, with the given buffer unchanged; errors also write a line to standard error. A host or path with
// spaces or control characters is refused before connecting: it would change the request.
OrnBuffer* recvHttpData(const char* host, const char* path, OrnBuffer* buffer, const char* service,
                        int timeout);

}  // namespace orn
