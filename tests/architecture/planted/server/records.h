#pragma once

#include "server/methods.h"
#include "simdjson.h"
#include "third/party.h"
