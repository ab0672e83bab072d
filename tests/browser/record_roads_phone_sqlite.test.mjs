// Every record screen's main road on a phone held upright (390 by 844) over SQLite
// (lib/record_roads.mjs).
import { everyRecordScreensRoad } from './lib/record_roads.mjs';

everyRecordScreensRoad('sqlite', 'phone');
