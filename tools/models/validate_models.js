// Every model under the folders given passes the glTF validator with no error and no warning.
// Exit 0 when all pass, 1 with one line a fault, 77 when the validator is not installed (a skip).
const fs = require("fs");
const path = require("path");
const { execSync } = require("child_process");

function loadValidator() {
    try {
        return require("gltf-validator");
    } catch (_) {
        // Installed globally by tools/install-deps.sh, which node does not search by itself.
        try {
            const root = execSync("npm root -g", { stdio: ["ignore", "pipe", "ignore"] }).toString().trim();
            return require(path.join(root, "gltf-validator"));
        } catch (_) {
            return null;
        }
    }
}

function models(dir) {
    const out = [];
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
        const full = path.join(dir, entry.name);
        if (entry.isDirectory()) out.push(...models(full));
        else if (entry.name.endsWith(".glb") || entry.name.endsWith(".gltf")) out.push(full);
    }
    return out.sort();
}

(async () => {
    const validator = loadValidator();
    if (!validator) {
        console.log("the glTF validator is not installed (npm gltf-validator): skipped");
        process.exit(77);
    }
    const files = process.argv.slice(2).flatMap(models);
    if (files.length === 0) {
        console.log("no model found under " + process.argv.slice(2).join(" "));
        process.exit(1);
    }
    let faults = 0;
    for (const file of files) {
        const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), { maxIssues: 0 });
        for (const m of report.issues.messages) {
            if (m.severity > 1) continue;  // 0 error, 1 warning; infos and hints are no fault
            console.log(`${file}: ${m.severity === 0 ? "error" : "warning"} ${m.code} at ${m.pointer || "?"}: ${m.message}`);
            faults++;
        }
    }
    if (!faults) console.log("every model passes the glTF validator");
    process.exit(faults ? 1 : 0);
})();
