"""Shared facts about the module surface.

REGISTERED_FUNCTIONS lists the host functions in the order the module offers them, each with its
text signature; a new function is one more entry here.

TextFunctionContract is the behaviour every function taking text arguments shares: a test class
for one function mixes it in and names the function, a set of valid arguments and the parameters
that accept None.
"""

import pytest

REGISTERED_FUNCTIONS: list[tuple[str, str]] = [
    ("evaluate_json", "evaluate_json(request_json)"),
    ("load_config_json", "load_config_json(project_dir)"),
    ("catalogue_json", "catalogue_json()"),
    ("selected_codes_json", "selected_codes_json(request_json)"),
    ("render_owned_skill", "render_owned_skill(content, input_fingerprint)"),
    ("skill_freshness", "skill_freshness(content, input_fingerprint)"),
]


class TextFunctionContract:
    # Set by the test class: the function, one valid text per parameter in parameter order, and
    # the parameters that also take None.
    function = None
    valid_arguments: dict[str, str] = {}
    accepts_none: frozenset[str] = frozenset()

    def call(self, *args, **kwargs):
        return type(self).function(*args, **kwargs)

    def test_keyword_and_positional_calls_agree(self):
        names = list(self.valid_arguments)
        values = list(self.valid_arguments.values())
        positional = self.call(*values)
        assert self.call(**self.valid_arguments) == positional
        assert self.call(values[0], **{name: v for name, v in zip(names[1:], values[1:])}) == positional
        assert type(positional) is str

    @pytest.mark.parametrize("wrong", [1, b"bytes", ["text"], 2.5])
    def test_wrong_type_raises_type_error_naming_the_parameter(self, wrong):
        for name in self.valid_arguments:
            arguments = dict(self.valid_arguments, **{name: wrong})
            with pytest.raises(TypeError, match=f"'{name}'"):
                self.call(**arguments)
            with pytest.raises(TypeError, match=f"'{name}'"):
                self.call(*arguments.values())

    def test_none_only_where_accepted(self):
        for name in self.valid_arguments:
            arguments = dict(self.valid_arguments, **{name: None})
            if name in self.accepts_none:
                assert type(self.call(**arguments)) is str
            else:
                with pytest.raises(TypeError, match=f"'{name}'"):
                    self.call(**arguments)

    def test_lone_surrogate_raises_the_interpreters_encode_error(self):
        for name in self.valid_arguments:
            with pytest.raises(UnicodeEncodeError):
                self.call(**dict(self.valid_arguments, **{name: "a\ud800"}))

    def test_missing_surplus_and_unknown_arguments_raise_type_error(self):
        values = list(self.valid_arguments.values())
        with pytest.raises(TypeError):
            self.call(*values[:-1])
        with pytest.raises(TypeError):
            self.call(*values, "surplus")
        with pytest.raises(TypeError):
            self.call(*values[:-1], unknown=values[-1])
        with pytest.raises(TypeError):
            self.call(*values, **{next(iter(self.valid_arguments)): values[0]})
