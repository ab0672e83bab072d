// Every record screen's main road on a desktop (1366 by 768) over SQLite
// (lib/record_roads.mjs).
import { everyRecordScreensRoad } from './lib/record_roads.mjs';

everyRecordScreensRoad('sqlite', 'desktop');
