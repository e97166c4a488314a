#pragma once
// Port: HTTP GET with one request header, a time-out and cancellation. The port itself lives with the
// online import in io/, which sits below the core; the core uses the same types under its own names.

#include "io/http_client.h"

namespace quorvel::core {

using io::HttpClient;
using io::HttpFailure;
using io::HttpHeader;
using io::HttpOutcome;
using io::HttpRequest;
using io::HttpRequestId;
using io::HttpResponse;

}  // namespace quorvel::core
