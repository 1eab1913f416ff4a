// SetupComponents: the binding tables of the mode windows, the queue, category games and events.
#pragma once

void RegisterSetupComponents();
