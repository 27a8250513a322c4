// What the service tests install at start-up: the step catalogue of family 0, which the
// instrument manager registers with the model, the factory of every unit's script log
// monitor, the families' document patterns of the report commands, the service-test
// documents' registration, the unit's command that opens them and every unit's problem-
// diagnostic part. ShutDownServiceTests frees the catalogue's prototypes when the
// instruments go.
#pragma once

void InstallServiceTests();
void ShutDownServiceTests();
