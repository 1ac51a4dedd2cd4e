#pragma once

#include "core/router/route_table.h"

// The program's locations and the screens of the features they show.
RouteTable programRoutes();
