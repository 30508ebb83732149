// The library's start-up on folders a desktop meets: photos whose database is gone are kept and
// told about, and a library folder that cannot be written is named with its cause in the page,
// with every photo file still in place and no library made anywhere else.
import assert from "node:assert/strict";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  readdirSync,
  writeFileSync,
} from "node:fs";
import { geteuid } from "node:process";
import { join } from "node:path";
import { after, before, test } from "node:test";
import {
  makeProfile,
  saveArtifact,
  screenshot,
  startX,
  waitFor,
  withApp,
} from "./harness.mjs";

const IDENTIFIER = "org.velmora.app";
const IDS = [
  "0f8fad5b-d9cb-469f-a165-70867728950e",
  "1f8fad5b-d9cb-469f-a165-70867728950e",
];

let x;
let profile;
let library;
before(async () => {
  x = await startX();
  profile = makeProfile("library-startup");
  library = join(profile.env.XDG_DATA_HOME, IDENTIFIER);
  mkdirSync(join(library, "photos"), { recursive: true });
  for (const id of IDS) {
    writeFileSync(join(library, "photos", `${id}.jpg`), "a photo");
    writeFileSync(join(library, "photos", `thum_${id}.jpg`), "its thumbnail");
  }
});
after(() => {
  if (library) chmodSync(library, 0o700);
  profile?.remove();
  x?.stop();
});

const photoFiles = () => readdirSync(join(library, "photos")).sort();

// The text of the page's element of that role that says `words`, once there is one.
async function shownText(driver, role, words) {
  return waitFor(`the ${role} notice saying "${words}"`, () =>
    driver
      .executeScript(
        `const nodes = [...document.querySelectorAll('[role="' + arguments[0] + '"]')];
         const node = nodes.find((n) => n.textContent.includes(arguments[1]));
         return node ? node.textContent : null;`,
        role,
        words,
      )
      .catch(() => null),
  );
}

test("photos without a database are kept and told about", async () => {
  const before = photoFiles();
  await withApp(x, profile, async ({ driver }) => {
    const text = await shownText(driver, "status", "does not list");
    assert.match(
      text,
      new RegExp(
        `The photos folder ${join(library, "photos")} holds 2 photo files that the library does not list`,
      ),
    );
    saveArtifact("library-startup-unlisted.png", await screenshot(x));
  });
  assert.deepEqual(photoFiles(), before);
});

// Root writes through permission bits: as root the probe file's name is taken by a folder, so
// the probe's write fails as it does in a read-only folder.
test("a library folder that cannot be written is named in the memory-only notice", async () => {
  assert.ok(
    existsSync(join(library, "photos.db")),
    "the first start made the library",
  );
  const before = photoFiles();
  if (geteuid() === 0) mkdirSync(join(library, ".test_write"));
  else chmodSync(library, 0o500);
  await withApp(x, profile, async ({ driver }) => {
    const text = await shownText(driver, "alert", "Memory Mode");
    assert.match(text, /Working in Memory Mode/);
    assert.ok(
      text.includes(`Failed to open the photo library in ${library}: `),
      text,
    );
    saveArtifact("library-startup-unwritable.png", await screenshot(x));
  });
  assert.deepEqual(photoFiles(), before);
  for (const folder of [
    profile.env.XDG_CONFIG_HOME,
    profile.env.XDG_CACHE_HOME,
  ]) {
    assert.equal(existsSync(join(folder, IDENTIFIER, "photos.db")), false);
  }
});
