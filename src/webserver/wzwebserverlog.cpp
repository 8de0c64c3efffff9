/*
 * Defines the server's one logging category; its debug output is on by default.
 */
#include "webserver/wzwebserverlog.h"

Q_LOGGING_CATEGORY(lcWebServer, "rotavista.webserver")
