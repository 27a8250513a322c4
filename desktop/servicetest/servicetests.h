// What the service tests install at start-up: the step catalogue of family 0, which the
// instrument manager registers with the model, and the factory of every unit's script log
// monitor, and the families' document patterns of the report commands. ShutDownServiceTests frees
// the catalogue's prototypes when the instruments go.
#pragma once

void InstallServiceTests();
void ShutDownServiceTests();
