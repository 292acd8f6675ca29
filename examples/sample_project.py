"""Runs the native core of vesk the way a calling program does."""

import hashlib

from vantorel import _vesk_native

print(f"API_VERSION {_vesk_native.API_VERSION}")

# A generated skill text is stamped with an ownership marker that records what it was generated
# from; later runs check whether the copy in the project is still the one they would write.
skill = "# Checking models with vesk\n\nRun the policy checks before every commit.\n"
inputs = hashlib.sha256(skill.encode()).hexdigest()
stamped = _vesk_native.render_owned_skill(skill, inputs)
print(stamped.splitlines()[-1])
print(f"skill freshness: {_vesk_native.skill_freshness(stamped, inputs)}")
print(f"after an edit: {_vesk_native.skill_freshness(stamped.replace('every', 'each'), inputs)}")
print(f"no file yet: {_vesk_native.skill_freshness(None, inputs)}")
