// What the service tests install at start-up: the step catalogue of family 0, which the
// instrument manager registers with the model, and the factory of every unit's script log
// monitor. ShutDownServiceTests frees the catalogue's prototypes when the instruments go.
#pragma once

void InstallServiceTests();
void ShutDownServiceTests();
