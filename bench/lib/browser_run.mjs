// The frame every browser benchmark runs in: Chromium's contexts, an owner
// whose after() callbacks (each page's close) are kept for the end, and the
// end itself, which stops the deadline, closes the pages and the browser and
// stops the server with its folder.
import { launchBrowserContexts } from '../../tests/browser/lib/harness.mjs';

export async function browserRun(server, deadline) {
  const browsers = await launchBrowserContexts();
  const cleanups = [];
  return {
    browsers,
    cleanups,
    owner: { after: (fn) => cleanups.push(fn) },
    async end() {
      clearTimeout(deadline);
      for (const fn of cleanups) await fn();
      await browsers.close();
      await server.stop();
      server.cleanup();
    },
  };
}
