// TeamComponents: registers the team screens and their member row with the layout loader. Call once,
// before any layout is loaded.
#pragma once

void RegisterTeamComponents();
