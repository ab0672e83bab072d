// Every record screen's main road on a desktop over the embedded Firebird
// (lib/record_roads.mjs).
import { everyRecordScreensRoad } from './lib/record_roads.mjs';

everyRecordScreensRoad('firebird', 'desktop');
